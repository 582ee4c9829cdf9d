ps_1_1
tex t0
texcoord t1
mad_sat r0, t0_bx2, v0, -c1
mul_x2 r0.xyz, 1-t0, c0
+mov r0.w, t0_bias.z
cnd_d2 r0, r0.w, t0, -t1_bx2
