// Drawing straight into a target texture through a framebuffer object, where the GL has
// them: the texture is the colour buffer, so no copy out of the back buffer is needed and
// the rasterizer need not finish the picture before the next pass is queued.
#include "engine/texture/texture.h"

#include "engine/shell/gl.h"

#include <vector>

namespace
{

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
};

FramebufferCalls calls;
bool fetched = false;

struct Attached {
    uint32_t texture;
    GLuint framebuffer;
};
std::vector<Attached> attached;

template <typename F> void fetch(F& f, const char* name)
{
    f = reinterpret_cast<F>(plixGetProcAddress(name));
}

bool fetchCalls()
{
    if (!fetched) {
        fetched = true;
        if (plixHasExtension("GL_ARB_framebuffer_object")) {
            fetch(calls.gen, "glGenFramebuffers");
            fetch(calls.bind, "glBindFramebuffer");
            fetch(calls.attach, "glFramebufferTexture2D");
            fetch(calls.status, "glCheckFramebufferStatus");
        }
    }
    return calls.gen && calls.bind && calls.attach && calls.status;
}

} // namespace

bool targetFramebuffersAvailable()
{
    return fetchCalls();
}

bool bindTargetFramebuffer(const Texture* texture)
{
    if (!fetchCalls())
        return false;
    if (!texture) {
        calls.bind(GL_FRAMEBUFFER, 0);
        return true;
    }
    for (const Attached& a : attached) {
        if (a.texture == texture->name) {
            calls.bind(GL_FRAMEBUFFER, a.framebuffer);
            return true;
        }
    }
    GLuint framebuffer = 0;
    calls.gen(1, &framebuffer);
    calls.bind(GL_FRAMEBUFFER, framebuffer);
    calls.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
    if (calls.status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        calls.bind(GL_FRAMEBUFFER, 0);
        return false;
    }
    attached.push_back({texture->name, framebuffer});
    return true;
}

void forgetTargetFramebuffers()
{
    fetched = false;
    calls = {};
    attached.clear();
}
