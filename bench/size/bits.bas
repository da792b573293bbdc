' bits.bas: bit counting and bit variables: the set bits of the numbers 0..255, a parity bit.
I VAR BYTE
V VAR BYTE
N VAR WORD
P VAR BIT
Q VAR BIT
I = 0
REPEAT
    V = I
    WHILE V <> 0
        IF V.0 = 1 THEN
            N = N + 1
            P = ~P
        ENDIF
        V = V >> 1
    WEND
    Q = P
    I = I + 1
UNTIL I = 0
done:
END
