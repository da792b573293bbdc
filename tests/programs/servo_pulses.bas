' Two hobby servos swept by PULSOUT every 20 ms, a pulse measured with PULSIN, a pot read
' with RCTIME, and the pulses of a sensor counted with COUNT.
DEFINE OSC 4

SERVO1   VAR PORTB.0
SERVO2   VAR PORTB.1
SENSE    VAR PORTB.4
POTPIN   VAR PORTB.5

Position VAR WORD
Width    VAR WORD
Charge   VAR WORD
Pulses   VAR WORD
Sweeps   VAR BYTE

LOW SERVO1 : LOW SERVO2
Sweeps = 0
FOR Position = 100 TO 200 STEP 25
    PULSOUT SERVO1, Position
    PULSOUT SERVO2, 300 - Position
    PAUSE 18
    Sweeps = Sweeps + 1
NEXT Position
PULSIN SENSE, 1, Width
HIGH POTPIN
PAUSE 1
RCTIME POTPIN, 1, Charge
COUNT SENSE, 20, Pulses
Done:
    END
