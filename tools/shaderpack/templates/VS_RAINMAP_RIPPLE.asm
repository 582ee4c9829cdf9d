vs_2_0
.creator "qm-shaderpack"
; Ripples on the rain map, two scrolled layers.
.constant mWorldViewProjection c0 float4x4
.constant fTime c4 float
.constant vLightV1 c5 float4
.constant vLightV2 c6 float4
dcl_position v0
dcl_color v1
dcl_texcoord v2
m4x4 oPos, v0, c0
mad oT0.xy, c4.x, c5.xy, v2.xy
mad oT1.xy, c4.x, c6.xy, v2.xy
mov oD0, v1
