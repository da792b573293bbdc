' A fading LED on the CCP1 pin with HPWM and a beeper on RB4 with SOUND and FREQOUT; a software
' PWM burst on RB5 dims a second LED.
DEFINE OSC 4

BEEPER   VAR PORTB.4
DIMMER   VAR PORTB.5
Duty     VAR BYTE
Steps    VAR BYTE

Duty = 0
FOR Steps = 0 TO 7
    HPWM 1, Duty, 1000
    Duty = Duty + 32
    PAUSE 2
NEXT Steps
HPWM 1, 0, 1000
SOUND BEEPER, [100, 2, 120, 2]
FREQOUT BEEPER, 5, 1000, 1500
PWM DIMMER, 64, 10
Done:
    END
