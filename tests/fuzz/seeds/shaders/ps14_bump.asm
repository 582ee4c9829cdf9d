ps_1_4
texld r0, t0
texcrd r1.xyz, t1
phase
bem r2.xy, t0, r1
mov r0, r2
