' delay.bas: a counted delay loop toggling a pin, the inner count a byte, the outer a word.
I VAR BYTE
J VAR WORD
TRISB = 0
FOR J = 1 TO 200
    FOR I = 1 TO 250
    NEXT I
    TOGGLE 0
NEXT J
done:
END
