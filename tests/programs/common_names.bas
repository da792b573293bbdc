' Variables with short and common names, as many programs write them: A, B, C, W, F, TEMP, I,
' J, KEY, VALUE, INDEX, FLAG; aliases of their bytes and bits; constants with common names.
DEFINE OSC 4

A        VAR BYTE
B        VAR BYTE
C        VAR WORD
W        VAR BYTE
F        VAR BYTE
TEMP     VAR WORD
I        VAR BYTE
J        VAR BYTE
KEY      VAR BYTE
VALUE    VAR WORD
INDEX    VAR BYTE
FLAG     VAR BIT
FLAGS    VAR BYTE
READY    VAR FLAGS.0
FULL     VAR FLAGS.7
LO       VAR VALUE.LOWBYTE
HI       VAR VALUE.HIGHBYTE
TABLE    VAR BYTE[10]
MAXIMUM  CON 10
OFFSET   CON 3

A = 7
B = A + OFFSET
W = A * B
F = W - A
C = 0
FOR I = 0 TO MAXIMUM - 1
    TABLE[I] = I * I
NEXT I
FOR I = 0 TO MAXIMUM - 1
    FOR J = 0 TO I
        C = C + TABLE[J]
    NEXT J
NEXT I
TEMP = C / 7
KEY = C // 7
VALUE = $1234
LO = LO + 1
HI = HI + 1
FLAGS = 0
READY = 1
FULL = 1
FLAG = READY
INDEX = 0
WHILE INDEX < MAXIMUM AND TABLE[INDEX] < 40
    INDEX = INDEX + 1
WEND
Done:
    END
