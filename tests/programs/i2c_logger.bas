' A data logger writing samples to a 24LC256 I2C EEPROM with two-byte addresses, then reading
' them back and checking them.
DEFINE OSC 4
DEFINE I2C_SLOW 1

SDA      VAR PORTB.0
SCL      VAR PORTB.4
CONTROL  CON %10100000

Address  VAR WORD
Sample   VAR BYTE
Readback VAR BYTE
Errors   VAR BYTE
Block    VAR BYTE[4]
Idx      VAR BYTE

Errors = 0
FOR Address = 0 TO 7
    Sample = Address * 3 + 1
    I2CWRITE SDA, SCL, CONTROL, Address, [Sample], WriteFail
    PAUSE 10
NEXT Address

FOR Address = 0 TO 7
    I2CREAD SDA, SCL, CONTROL, Address, [Readback], ReadFail
    IF Readback <> Address * 3 + 1 THEN Errors = Errors + 1
NEXT Address

I2CREAD SDA, SCL, CONTROL, 0, [STR Block\4]
FOR Idx = 0 TO 3
    IF Block[Idx] <> Idx * 3 + 1 THEN Errors = Errors + 1
NEXT Idx
GOTO Done

WriteFail:
    Errors = 100
    GOTO Done
ReadFail:
    Errors = 200
Done:
    END
