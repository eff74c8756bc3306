#version 120
struct u_vs_out {
    vec4 u_position;
    vec2 u_texcoord;
};
uniform mat4 u_modelViewProj;
uniform mat2 u_textureMatrix;
uniform mat4 u_modelView;
u_vs_out u_main(vec4 u_position, vec2 u_texcoord)
{
    u_vs_out u_OUT;
    (u_OUT.u_position = (u_position * u_modelViewProj));
    (u_OUT.u_texcoord = (u_texcoord * u_textureMatrix));
    return u_OUT;
}
void main()
{
    vec4 p0 = gl_Vertex;
    vec2 p1 = gl_MultiTexCoord0.xy;
    u_vs_out r = u_main(p0, p1);
    gl_Position = r.u_position;
    gl_TexCoord[0] = vec4(r.u_texcoord, 0.0, 1.0);
}
