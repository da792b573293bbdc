' A 3x4 keypad: columns driven low one at a time on RB0..RB2, rows read on RB4..RB7 with the
' weak pull-ups. Keys go into a small buffer; a code of four keys opens the lock (RA1).
DEFINE OSC 4

LOCK     VAR PORTA.1
Row      VAR BYTE
Col      VAR BYTE
KEY      VAR BYTE
Last     VAR BYTE
Entered  VAR BYTE[4]
Code     VAR BYTE[4]
Count1   VAR BYTE
Good     VAR BYTE
I        VAR BYTE
Scans    VAR WORD

Code[0] = 1 : Code[1] = 9 : Code[2] = 8 : Code[3] = 4
TRISB = %11110000
TRISA = 0
OPTION_REG.7 = 0               ' pull-ups on
Count1 = 0
Last = 255
Scans = 0

Scan:
    KEY = 255
    FOR Col = 0 TO 2
        PORTB = %11111111 ^ DCD Col
        PAUSEUS 20
        Row = PORTB >> 4
        IF Row <> $0F THEN
            LOOKDOWN Row, [%1110, %1101, %1011, %0111], Row
            KEY = Row * 3 + Col
        ENDIF
    NEXT Col
    Scans = Scans + 1
    IF KEY = 255 THEN
        Last = 255
        IF Scans > 300 THEN Finished
        GOTO Scan
    ENDIF
    IF KEY = Last THEN Scan
    Last = KEY
    LOOKUP KEY, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11], KEY
    Entered[Count1] = KEY
    Count1 = Count1 + 1
    IF Count1 < 4 THEN Scan
    Good = 0
    FOR I = 0 TO 3
        IF Entered[I] = Code[I] THEN Good = Good + 1
    NEXT I
    Count1 = 0
    IF Good = 4 THEN
        HIGH LOCK
    ELSE
        LOW LOCK
    ENDIF
    GOTO Scan

Finished:
Done:
    END
