' arrays.bas: byte and word arrays filled and summed with byte indexes.
V VAR BYTE[16]
WV VAR WORD[8]
I VAR BYTE
S VAR WORD
FOR I = 0 TO 15
    V[I] = I * 3
NEXT I
FOR I = 0 TO 7
    WV[I] = V[I] + V[I + 8]
NEXT I
S = 0
FOR I = 0 TO 7
    S = S + WV[I]
NEXT I
done:
END
