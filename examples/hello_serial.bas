' Sends a greeting and a count over the UART at 9600 baud: TX is RB2 on the 16F628A.
DEFINE HSER_BAUD 9600
N VAR BYTE

FOR N = 1 TO 3
    HSEROUT ["Hello, world ", DEC N, 13, 10]
NEXT N
PAUSE 5                 ' lets the last character leave the UART
done:
    GOTO done
