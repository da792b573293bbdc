' average.bas: a running average of 16 samples kept in a word array, scaled by powers of two.
SAMPLES VAR WORD[16]
SUM VAR WORD
AVG VAR WORD
FINE VAR BYTE
I VAR BYTE
N VAR BYTE
FOR N = 0 TO 63
    I = N // 16
    SUM = SUM - SAMPLES[I]
    SAMPLES[I] = N * 37 + 500
    SUM = SUM + SAMPLES[I]
    AVG = SUM / 16
    FINE = SUM // 16
NEXT N
done:
END
