vs_2_0
.constant mWorldViewProj c4 float4x4 column_major
.constant mBones c20 float4x3[2] column_major
.constant vLight c30 float4
.constant iLoop i0 int4
.constant bOn b0 bool
dcl_position v0
dcl_blendindices v1
dcl_texcoord1 v2
defi i1, 4, 0, 1, 0
defb b1, true
mova a0.x, v1.x
mov r0, c20[a0.x]
rep i0
loop aL, i1
mov r1, c0[aL]
sincos r2.xy, r1.x, c2, c3
nrm r3.xyz, v0
if b0
sgn r4, r1, r2, r3
endif
endloop
endrep
m4x4 oPos, v0, c4
mov oT0.xy, v2
mov oD0, c30
