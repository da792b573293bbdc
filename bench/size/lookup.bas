' lookup.bas: a table of constants read with LOOKUP and searched with LOOKDOWN.
I VAR BYTE
V VAR BYTE
K VAR BYTE
S VAR WORD
FOR I = 0 TO 15
    LOOKUP I & 7, [3, 1, 4, 1, 5, 9, 2, 6], V
    S = S + V
    LOOKDOWN V, [1, 2, 3, 4, 5, 6, 9], K
    S = S + K
NEXT I
done:
END
