X VAR BYTE
ARR VAR BYTE[8]
TBL DATA 1, 2, "xy"
EEPROM 16, [1, "ab"]
DEFINE OSC 4
HSEROUT ["A=", DEC X, " ", HEX4 X, 13, 10]
LCDOUT $FE, 1, "Hello ", DEC X
SEROUT2 0, 84, ["Hi", DEC X, REP "*"\3, STR ARR\2, 13]
SERIN2 1, 84, 100, done, [WAIT("A"), DEC X, SKIP 2]
LOOKUP X, [1, 2, "abc"], X
I2CWRITE 2, 3, $A0, [X, STR ARR\2], done
done:
ASM
  nop
ENDASM
END
