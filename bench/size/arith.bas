' arith.bas: 16-bit arithmetic: sums, products, quotients and remainders of words.
A VAR WORD
B VAR WORD
C VAR WORD
S VAR WORD
I VAR BYTE
A = 1234
B = 56
FOR I = 1 TO 20
    C = A * B
    S = S + C / 7
    A = A + I
    B = B - 1
    C = A // 10
    S = S ^ C
NEXT I
done:
END
