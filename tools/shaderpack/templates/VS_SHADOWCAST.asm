vs_2_0
.creator "qm-shaderpack"
; Shadow receivers: the position as the camera sees it, and in oT0 where the world point falls
; in its caster's tile of the shadow texture.
.constant mWorldViewProjection c0 float4x4
.constant mWorld c4 float4x4
.constant mShadow c8 float4x4
dcl_position v0
m4x4 oPos, v0, c0
m4x4 r0, v0, c4
m4x4 oT0, r0, c8
