DEF TEST ( )

(Vumo - CAD/CAM for milling/engraving machines)
(Ver.: 8.203.0 210511 BC:)
(Export "KUKA Roboter"  02.01.26  09:05:07 h )

;--------- Deklarationsteil ---------
EXT BAS (BAS_COMMAND :IN,REAL :IN )
DECL AXIS HOME

;---------- Initialisierung ---------
BAS (#INITMOV,0 )
;Initialisierung von Geschwindigkeiten,
;Beschleunigungen, $BASE, $TOOL, etc.
HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}

;------------- Hauptteil ------------
PTP HOME  ; SAK-Fahrt, Homeposition

PTP {X 0 Y 0 Z 10}
PTP {Z 2}
PTP {}
LIN {Z -0.5 }
LIN {X 40}
LIN {Y 20}
CIRC {X 37.069, Y 27.067},{X 30, Y 30}
LIN {X 0, Y 30}
LIN {Y 0}
PTP {Z 2}
PTP {X 70, Y 15}
LIN {Z -0.5}
CIRC {X 50, Y 15},{X 70, Y 15}
PTP {Z 3}
PTP {X 10, Y 50}
LIN {Z -1.5 }
LIN {X 50}
CIRC {X 55, Y 55},{X 50, Y 60}
LIN {X 10, Y 60}
CIRC {X 5, Y 55},{X 10, Y 50}
PTP {Y 50, Z 10}
PTP {X 0, Y 0}

PTP HOME
END
