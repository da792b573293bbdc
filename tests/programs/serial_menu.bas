' A command menu on the hardware UART: a letter picks an action, numbers are read as decimal
' text. The state is kept in a word array of set points.
DEFINE OSC 20
DEFINE HSER_BAUD 9600
DEFINE HSER_RCSTA 90h
DEFINE HSER_TXSTA 24h
DEFINE HSER_CLROERR 1

Choice    VAR BYTE
Value     VAR WORD
Index     VAR BYTE
SetPoint  VAR WORD[4]
Total     VAR WORD
Count1    VAR BYTE
Commands  VAR BYTE

FOR Index = 0 TO 3
    SetPoint[Index] = (Index + 1) * 100
NEXT Index
Commands = 0

HSEROUT ["Menu: S set, L list, T total, Q quit", 13, 10]

Menu:
    HSERIN 1000, Menu, [Choice]
    Commands = Commands + 1
    SELECT CASE Choice
    CASE "S", "s"
        HSERIN [DEC1 Index, WAIT("="), DEC Value]
        IF Index < 4 THEN
            SetPoint[Index] = Value
            HSEROUT ["Set ", DEC Index, " = ", DEC Value, 13, 10]
        ELSE
            HSEROUT ["Bad index", 13, 10]
        ENDIF
    CASE "L", "l"
        FOR Index = 0 TO 3
            HSEROUT [DEC Index, ": ", DEC5 SetPoint[Index], " $", HEX4 SetPoint[Index], 13, 10]
        NEXT Index
    CASE "T", "t"
        Total = 0
        FOR Index = 0 TO 3
            Total = Total + SetPoint[Index]
        NEXT Index
        HSEROUT ["Total ", DEC Total, 13, 10]
    CASE "Q", "q"
        GOTO Quit
    CASE IS < " "
        ' line endings are ignored
    CASE ELSE
        HSEROUT ["?", Choice, 13, 10]
    END SELECT
    GOTO Menu

Quit:
    HSEROUT ["Bye after ", DEC Commands, " commands", 13, 10]
    END
