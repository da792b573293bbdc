' Reads a DS18B20 on a 1-wire pin: skip ROM, convert, wait for the end of the conversion,
' read the scratchpad and turn the 1/16 degree count into degrees and tenths with sign.
DEFINE OSC 4

DQ        VAR PORTB.4
TempRaw   VAR WORD
Sign      VAR BYTE
Degrees   VAR BYTE
Tenths    VAR BYTE
Busy      VAR BIT
Tries     VAR BYTE
Present   VAR BYTE

Tries = 0
OWOUT DQ, 1, [$CC, $44], NoSensor
Converting:
    OWIN DQ, 4, [Busy]
    Tries = Tries + 1
    IF Busy = 0 AND Tries < 50 THEN Converting
OWOUT DQ, 1, [$CC, $BE]
OWIN DQ, 2, [TempRaw.LOWBYTE, TempRaw.HIGHBYTE]

Sign = "+"
IF TempRaw.15 = 1 THEN
    Sign = "-"
    TempRaw = -TempRaw
ENDIF
Degrees = TempRaw >> 4
Tenths = ((TempRaw & $0F) * 10) >> 4
Present = 1
GOTO Done

NoSensor:
    Present = 0
Done:
    END
