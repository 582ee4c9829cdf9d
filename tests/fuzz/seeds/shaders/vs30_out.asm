vs_3_0
dcl_position v0
dcl_texcoord v1
dcl_position o0
dcl_texcoord3 o3.xy
dcl_2d s0
texldl r0, v1, s0
add o0, v0, r0
mov o3.xy, v1
