' Commands as they are commonly written: plain ones, results into variables and array
' elements, and the lowered ones with their defaults.
LED VAR BIT
I VAR WORD
V VAR BYTE
B VAR BYTE
W VAR WORD
ARR VAR BYTE[4]
loop:
PAUSE 100
HIGH LED
GOTO loop
RETURN
PEEK 5, B
READ 5, ARR[I]
BRANCH I, [loop]
BRANCH I, [loop, done]
LOOKUP I, [10, 20], V
SOUND 1, [100, 10, 50]
DTMFOUT 1, [1, 2]
DTMFOUT 1, 100, 20, [3]
SHIFTOUT 1, 2, 0, [B\4, W]
XOUT 1, 2, [W\3]
XOUT 1, 2, [V]
I2CREAD 3, 4, $A0, I, [B]
I2CREAD 3, 4, $A0
I2CWRITE 3, 4, $A0, I, [B, STR ARR\2]
I2CWRITE 3, 4, $A0, [B, W]
done:
