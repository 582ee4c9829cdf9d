vs_2_0
.creator "qm-shaderpack"
; Receivers of the shadow map: the shadow map coordinates in oT0.
.constant mWorldViewProjection c0 float4x4
.constant mShadow c4 float4x4
dcl_position v0
dcl_color v1
m4x4 oPos, v0, c0
m4x4 oT0, v0, c4
mov oD0, v1
