vs_2_0
.creator "qm-shaderpack"
; Shadow casters drawn from the light; the depth goes out in oT0.
.constant mLightTransform c0 float4x4
dcl_position v0
m4x4 r0, v0, c0
mov oPos, r0
mov oT0, r0.zzzw
