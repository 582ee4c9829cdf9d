vs_2_0
.creator "qm-shaderpack"
; Rain drops falling down the rain map.
.constant mWorldViewProjection c0 float4x4
.constant fTime c4 float
.constant vLightV2 c5 float4
dcl_position v0
dcl_color v1
dcl_texcoord v2
m4x4 oPos, v0, c0
mul r0.x, c4.x, c5.y
add oT0.x, v2.x, c5.x
add oT0.y, v2.y, r0.x
mov oD0, v1
