' A software serial terminal: SERIN2/SEROUT2 on two pins at 9600 baud with a timeout, a STR
' buffer, and DEBUG lines to a second pin for tracing.
DEFINE OSC 8
DEFINE DEBUG_REG PORTB
DEFINE DEBUG_BIT 5
DEFINE DEBUG_BAUD 9600
DEFINE DEBUG_MODE 0

TXPIN   VAR PORTB.0
RXPIN   VAR PORTB.4
BAUD    CON 84                 ' 9600 baud, true levels

Buffer  VAR BYTE[8]
Length  VAR BYTE
Char    VAR BYTE
Timeouts VAR BYTE
Lines   VAR BYTE
Sum     VAR WORD
I       VAR BYTE

HIGH TXPIN
Timeouts = 0
Lines = 0
DEBUG "start", 13, 10
SEROUT2 TXPIN, BAUD, ["Ready", 13, 10]

GetLine:
    SERIN2 RXPIN, BAUD, 500, NoData, [WAIT(":"), STR Buffer\8\13]
    Lines = Lines + 1
    Length = 0
    Sum = 0
    FOR I = 0 TO 7
        Char = Buffer[I]
        IF Char = 13 OR Char = 0 THEN Counted
        Sum = Sum + Char
        Length = Length + 1
    NEXT I
Counted:
    SEROUT2 TXPIN, BAUD, ["Got ", STR Buffer\Length, " len ", DEC Length, " sum ", HEX2 Sum.LOWBYTE, 13, 10]
    DEBUG "line ", DEC Lines, 13, 10
    IF Lines >= 2 THEN Finished
    GOTO GetLine

NoData:
    Timeouts = Timeouts + 1
    DEBUG "timeout ", DEC Timeouts, 13, 10
    IF Timeouts < 2 THEN GetLine

Finished:
    SEROUT2 TXPIN, BAUD, ["Done", 13, 10]
    END
