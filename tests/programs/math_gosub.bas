' Nested subroutines computing with the math operators: square roots, absolute values,
' digits, NCD/DCD/REV, shifts and logic, a 16-bit CRC, and a GCD by repeated MOD.
DEFINE OSC 4

X        VAR WORD
Y        VAR WORD
Root     VAR BYTE
Gcd      VAR WORD
Crc      VAR WORD
Byte1    VAR BYTE
Bit1     VAR BYTE
Depth    VAR BYTE
MaxDepth VAR BYTE
Digits   VAR BYTE
Highest  VAR BYTE
Mask     VAR BYTE
Reversed VAR WORD
Signed   VAR WORD
Magnitude VAR WORD

Depth = 0 : MaxDepth = 0
X = 1071 : Y = 462
GOSUB Level1
Root = SQR 10000
Signed = -1234
Magnitude = ABS Signed
Highest = NCD 300
Mask = DCD 5
Reversed = $0001 REV 4
Digits = X DIG 1
Done:
END

Level1:
    GOSUB Enter
    GOSUB FindGcd
    GOSUB Level2
    GOSUB Leave
    RETURN

Level2:
    GOSUB Enter
    Crc = $FFFF
    FOR Byte1 = "1" TO "9"
        GOSUB CrcByte
    NEXT Byte1
    GOSUB Leave
    RETURN

CrcByte:
    GOSUB Enter
    Crc = Crc ^ (Byte1 << 8)
    FOR Bit1 = 0 TO 7
        IF Crc.15 = 1 THEN
            Crc = (Crc << 1) ^ $1021
        ELSE
            Crc = Crc << 1
        ENDIF
    NEXT Bit1
    GOSUB Leave
    RETURN

FindGcd:
    GOSUB Enter
    WHILE Y <> 0
        Gcd = X // Y
        X = Y
        Y = Gcd
    WEND
    Gcd = X
    GOSUB Leave
    RETURN

Enter:
    Depth = Depth + 1
    IF Depth > MaxDepth THEN MaxDepth = Depth
    RETURN

Leave:
    Depth = Depth - 1
    RETURN
