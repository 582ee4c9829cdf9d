ps_3_0
dcl_texcoord v0.xy
dcl_color1 v1
dcl vFace
dcl_2d s0
setp_ge p0, v1, c0
if_gt v1.x, c0.x
texld r0, v0, s0
(p0.x) mov r1, r0
(!p0) add r1, r0, v1
else
mov r1, v1
endif
sincos r2.xy, r1.x
mov oC0, r1
