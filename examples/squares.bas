' squares.bas: adds up the squares 1*1 + 2*2 + ... + 10*10 (the answer is 385) and shows
' each partial sum on eight LEDs wired to PORTB, one step every quarter of a second.
'
' A quote starts a comment: the compiler ignores the rest of the line.

' Variables are declared with VAR and a size. A BYTE holds 0..255, a WORD 0..65535.
' The total reaches 385, too much for a byte, so it is a word.
I     VAR BYTE          ' counts from 1 to 10
TOTAL VAR WORD          ' the sum so far; variables start at zero

' TRISB and PORTB are registers of the PIC, known to the compiler by the names of the
' data sheet. A 0 bit in TRISB makes that pin of PORTB an output.
TRISB = 0

' FOR runs the lines up to NEXT once for every value of I from 1 to 10.
FOR I = 1 TO 10
    ' Multiplication is done before addition, as in ordinary arithmetic.
    TOTAL = TOTAL + I * I
    ' A byte register takes the low eight bits of a word: 385 shows as 129.
    PORTB = TOTAL
    PAUSE 250           ' wait 250 milliseconds so the LEDs can be read
NEXT I

' A label marks a place in the program; a debugger can stop here.
finished:
    END                 ' the program stops and the PIC goes to sleep
