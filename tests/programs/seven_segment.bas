' A four-digit multiplexed 7-segment display counting up: LOOKUP turns digits into segment
' patterns, DIG picks the digits, LOOKUP2 gives the digit drive times, LOOKDOWN decodes.
DEFINE OSC 4

Segments VAR PORTB
DIGIT1   VAR PORTA.0
DIGIT2   VAR PORTA.1
DIGIT3   VAR PORTA.2
DIGIT4   VAR PORTA.3

Number   VAR WORD
Digit    VAR BYTE
Pattern  VAR BYTE
Place    VAR BYTE
Hold     VAR WORD
Refresh  VAR BYTE
Check    VAR BYTE
Patterns VAR BYTE[4]

TRISB = 0
TRISA = %11110000
Number = 1234

Show:
    FOR Place = 0 TO 3
        Digit = Number DIG Place
        LOOKUP Digit, [$3F, $06, $5B, $4F, $66, $6D, $7D, $07, $7F, $6F], Pattern
        Patterns[Place] = Pattern
        PORTA = PORTA | $0F
        Segments = Pattern
        LOOKUP2 Place, [300, 300, 400, 1000], Hold
        PORTA.0[Place] = 0
        PAUSEUS Hold
    NEXT Place
    Refresh = Refresh + 1
    IF Refresh < 3 THEN Show
    LOOKDOWN Patterns[0], [$3F, $06, $5B, $4F, $66, $6D, $7D, $07, $7F, $6F], Check
    Number = Number + 1
    IF Number < 1237 THEN Show
Done:
    END
