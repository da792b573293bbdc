' Settings kept in the data EEPROM: defaults placed by DATA, a word stored as two bytes, a
' checksum byte, a boot counter written back on every start.
DEFINE OSC 4

Defaults DATA @0, 5, 200, $34, $12, "QLX", 0
BootCount DATA @16, 0

Setting  VAR BYTE
Limit    VAR BYTE
Span     VAR WORD
Name     VAR BYTE[4]
Boots    VAR BYTE
Checksum VAR BYTE
Address  VAR BYTE
Stored   VAR BYTE
Bad      VAR BYTE

READ 0, Setting
READ 1, Limit
READ 2, Span.LOWBYTE
READ 3, Span.HIGHBYTE
FOR Address = 0 TO 3
    READ Address + 4, Name[Address]
NEXT Address

Checksum = 0
FOR Address = 0 TO 7
    READ Address, Stored
    Checksum = Checksum + Stored
NEXT Address
WRITE 8, Checksum

READ BootCount, Boots
Boots = Boots + 1
WRITE BootCount, Boots

Span = Span + 1
WRITE 2, Span.LOWBYTE
WRITE 3, Span.HIGHBYTE

Bad = 0
READ 8, Stored
IF Stored <> Checksum THEN Bad = 1
READ 16, Stored
IF Stored <> Boots THEN Bad = Bad + 2
Done:
    END
