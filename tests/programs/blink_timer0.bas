' LED blinker driven by the TMR0 overflow interrupt: the handler counts overflows and the main
' loop toggles the LED and counts its flashes. A second LED follows a push button.
DEFINE OSC 4

LED      VAR PORTB.0
STATUSLED VAR PORTB.4
BUTTON1  VAR PORTB.5

Ticks    VAR BYTE
Flashes  VAR WORD
Seconds  VAR BYTE
Pressed  VAR BIT

TRISB = %00100000              ' RB5 input, the others outputs
LED = 0
STATUSLED = 0
Ticks = 0
Flashes = 0
Seconds = 0

ON INTERRUPT GOTO Timer0Isr
OPTION_REG = %00000100         ' TMR0 from the instruction clock, 1:32, pull-ups on
INTCON = %10100000             ' GIE + T0IE

Main:
    IF Ticks >= 61 THEN        ' 61 x 8.192 ms = 0.5 s
        Ticks = 0
        TOGGLE LED
        Flashes = Flashes + 1
        IF LED = 1 THEN Seconds = Seconds + 1
    ENDIF
    Pressed = BUTTON1
    IF Pressed = 0 THEN
        STATUSLED = 1
    ELSE
        STATUSLED = 0
    ENDIF
    IF Flashes = 6 THEN Done
    GOTO Main

Done:
    INTCON = 0
    END

DISABLE
Timer0Isr:
    Ticks = Ticks + 1
    INTCON.2 = 0               ' T0IF
    RESUME
ENABLE
