' serial.bas: text and numbers on the hardware UART.
I VAR BYTE
FOR I = 1 TO 3
    HSEROUT ["Hello, world", 13, 10]
    HSEROUT ["I=", DEC I, 13, 10]
NEXT I
done:
END
