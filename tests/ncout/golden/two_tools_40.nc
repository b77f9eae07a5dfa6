//Vumo - CAD/CAM for milling/engraving machines
//Ver.: 8.203.0 210511 BC:
//Export "Röders RMS6 Gravur"  02.01.26  09:05:07 h 
//T1 FrS=0.1 FWi=30 SnR=1.5 FEt=0.5  ENGRAVER
//T2 FrS=0.1 FWi=30 SnR=1.5 FEt=1.5  MILL 3
N1 if $nutze1==1
N2 TT=1
N3 S12000 M3
N4 //
N5 $Tooldia=0.2
N6 $Tooltip=0
N7 $Toolangle=30
N8 $Tooldia2=0.777
N9 $ZTIEFE=0.5
N10 IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))
N11  Xcall $laenge
N12 ENDIF
N13 SH
N14 G0 Z10
N15 G0 X0 Y0
N16 G0 Z10
N17 G0 X0 Y0
N18 G0 Z2
N19 G1 Z-0.5 F300 M8
N20 G1 X40 F600
N21 G1 Y20
N22 G3 I30.0000 J20.0000 X30 Y30
N23 G1 X0
N24 G1 Y0
N25 G0 Z10
N26 G0 X70 Y15
N27 G0 Z2
N28 G1 Z-0.5 F300
N29 G2 I60.0000 J15.0000 F600
N30 G0 Z10
N31 M9
N32 Xcall $kontroll
N33 EndIf
N34 if $nutze2==1
N35 TT=2
N36 S18000 M3
N37 //
N38 $Tooldia=0.2
N39 $Tooltip=0
N40 $Toolangle=30
N41 $Tooldia2=1.932
N42 $ZTIEFE=1.5
N43 IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))
N44  Xcall $laenge
N45 ENDIF
N46 SH
N47 G0 X10 Y50
N48 G0 Z3
N49 G1 Z-1.5 F200 M8
N50 G1 X50 F900
N51 G3 I50.0000 J55.0000 Y60
N52 G1 X10
N53 G3 I10.0000 J55.0000 Y50
N54 M9
N55 G0 Z10
N56 G0 X10 Y50
N57 G0 X0 Y0 Z10
N58 Xcall $kontroll
N59 EndIf
N60 M30
