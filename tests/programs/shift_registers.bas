' A 74HC595 output shift register and a 74HC165 input register sharing clock and data lines:
' a running light on the outputs, the inputs read back after each step.
DEFINE OSC 4

DATAPIN  VAR PORTB.0
CLOCK    VAR PORTB.1
LATCH    VAR PORTB.2
LOADPIN  VAR PORTB.4
INPIN    VAR PORTB.5

Pattern  VAR BYTE
Inputs   VAR BYTE
Wide     VAR WORD
Step1    VAR BYTE
Ones     VAR BYTE

TRISB = %00100000
Pattern = 1
Ones = 0
LOW LATCH
FOR Step1 = 0 TO 7
    SHIFTOUT DATAPIN, CLOCK, 1, [Pattern]
    PULSOUT LATCH, 1
    LOW LOADPIN : HIGH LOADPIN
    SHIFTIN INPIN, CLOCK, 0, [Inputs]
    IF Inputs.0 = 1 THEN Ones = Ones + 1
    Pattern = Pattern << 1
NEXT Step1
Wide = $A55A
SHIFTOUT DATAPIN, CLOCK, 0, [Wide\16, $0F\4]
Done:
    END
