#version 120
uniform sampler2D u_colortex;
uniform float u_radiusx;
uniform float u_radiusy;
uniform float u_scale;
uniform float u_bias;
uniform float u_cthru;
vec4 u_main(vec2 u_texcoord)
{
    vec4 u_a;
    vec4 u_b;
    vec4 u_c;
    vec4 u_d;
    float u_dif;
    float u_bw;
    (u_a = texture2D(u_colortex, vec2(clamp((u_texcoord.x - u_radiusx), u_radiusx, 1.0), u_texcoord.y)));
    (u_b = texture2D(u_colortex, vec2(u_texcoord.x, clamp((u_texcoord.y - u_radiusy), u_radiusy, 1.0))));
    (u_c = texture2D(u_colortex, vec2(clamp((u_texcoord.x - u_radiusx), u_radiusx, 1.0), clamp((u_texcoord.y - u_radiusy), u_radiusy, 1.0))));
    (u_d = texture2D(u_colortex, u_texcoord));
    (u_dif = ((((((abs((u_d.r - u_a.r)) + abs((u_d.g - u_a.g))) + abs((u_d.b - u_a.b))) + abs((u_d.r - u_b.r))) + abs((u_d.g - u_b.g))) + abs((u_d.b - u_b.b))) + (((abs((u_d.r - u_c.r)) + abs((u_d.g - u_c.g))) + abs((u_d.b - u_c.b))) * 0.5)));
    (u_bw = (((u_d.r + u_d.b) + u_d.g) * 0.333));
    (u_dif = ((u_dif + u_bias) * u_scale));
    (u_dif = mix(u_dif, u_bw, u_cthru));
    return vec4(u_dif, u_dif, u_dif, 1.0);
}
void main()
{
    vec2 p0 = gl_TexCoord[0].xy;
    vec4 r = u_main(p0);
    gl_FragColor = r;
}
