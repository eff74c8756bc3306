// The state helper on a real context: what it sends and leaves out, and that the GL holds
// what was last asked for after pushes, pops, overflowing pushes, and changes made behind
// the helper's back that it was told to forget.
#include "engine/graphics/render/gl_state.h"

#include "engine/base/gl.h"
#include "tests/gl_fixture.h"
#include "tests/render/core_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

// Each test starts with skipping on and the counts at zero. Skipping is switched on again
// afterwards too, because one case below turns it off through a free function and a later test
// must not inherit that.
class GLState : public GLTest
{
  protected:
    void SetUp() override
    {
        GLTest::SetUp();
        setGLStateSkipping(true);
        resetGLStateCounts();
    }
    void TearDown() override
    {
        setGLStateSkipping(true);
        GLTest::TearDown();
    }
};

GLint alphaFunc()
{
    return glInteger(GL_ALPHA_TEST_FUNC);
}

GLfloat alphaRef()
{
    // The GL clamps the reference to 0..1, so -1 can't be mistaken for a value it holds if the
    // query writes nothing.
    GLfloat r = -1.0f;
    glGetFloatv(GL_ALPHA_TEST_REF, &r);
    return r;
}

// One script of helper calls with the counts it must produce from a fresh start. The counts alone
// would not expose a request wrongly left out, so holds asks the GL itself as well.
struct CountCase {
    const char* what;
    std::function<void()> run;
    // Pushes and pops made through the helper count as sent. Direct gl calls inside run appear in
    // none of the three.
    long sent, skipped, unchecked;
    std::function<bool()> holds; // read back from the GL afterwards
};

TEST_F(GLState, SendsOnlyWhatChangesAndTheGLHoldsWhatWasAsked)
{
    // After resetGLState the first request for a value is sent even if the GL already holds it:
    // the depth push case counts its opening setDepthMask(true) as sent although GL_TRUE is the
    // default.
    const CountCase cases[] = {
        {"the same enable twice", [] { enableCap(GL_BLEND), enableCap(GL_BLEND); }, 1, 1, 0,
         [] { return glEnabled(GL_BLEND); }},
        {"on, off, on", [] { enableCap(GL_FOG), disableCap(GL_FOG), enableCap(GL_FOG); }, 3, 0, 0,
         [] { return glEnabled(GL_FOG); }},
        {"enable then setCap on", [] { enableCap(GL_SCISSOR_TEST), setCap(GL_SCISSOR_TEST, true); }, 1, 1, 0,
         [] { return glEnabled(GL_SCISSOR_TEST); }},
        {"blend factors: same pair, then one factor differs",
         [] { setBlendFunc(GL_ONE, GL_ONE), setBlendFunc(GL_ONE, GL_ONE), setBlendFunc(GL_ONE, GL_ZERO); }, 2, 1, 0,
         [] { return glInteger(GL_BLEND_SRC) == GL_ONE && glInteger(GL_BLEND_DST) == GL_ZERO; }},
        {"alpha test: same function, other reference",
         [] { setAlphaFunc(GL_GREATER, 0.0f), setAlphaFunc(GL_GREATER, 0.5f), setAlphaFunc(GL_GREATER, 0.5f); }, 2, 1,
         0, [] { return alphaFunc() == GL_GREATER && alphaRef() == 0.5f; }},
        {"depth function, mask and culled face",
         [] {
             // Three setters called twice each: the first call of each pair is sent and the second
             // skipped, giving 3 and 3.
             setDepthFunc(GL_LEQUAL), setDepthFunc(GL_LEQUAL), setDepthMask(false), setDepthMask(false);
             setCullFace(GL_FRONT), setCullFace(GL_FRONT);
         },
         3, 3, 0,
         [] {
             return glInteger(GL_DEPTH_FUNC) == GL_LEQUAL && glBoolean(GL_DEPTH_WRITEMASK) == GL_FALSE &&
                    glInteger(GL_CULL_FACE_MODE) == GL_FRONT;
         }},
        {"a unit's texture enable is passed on every time",
         [] { enableCap(GL_TEXTURE_2D), enableCap(GL_TEXTURE_2D), disableCap(GL_TEXTURE_GEN_S); }, 0, 0, 3,
         [] { return glEnabled(GL_TEXTURE_2D) && !glEnabled(GL_TEXTURE_GEN_S); }},
        {"a unit's enable follows the active unit",
         [] {
             // The unit is switched directly on the GL. Texture enables belong to the active unit,
             // so a single remembered value could be wrong for the other unit; both requests are
             // therefore passed on and counted as unchecked.
             glActiveTextureARB(GL_TEXTURE1_ARB);
             enableCap(GL_TEXTURE_2D);
             glActiveTextureARB(GL_TEXTURE0_ARB);
             disableCap(GL_TEXTURE_2D);
         },
         0, 0, 2,
         [] {
             glActiveTextureARB(GL_TEXTURE1_ARB);
             const bool one = glEnabled(GL_TEXTURE_2D);
             // Back to unit 0 before the second query, since glEnabled reads the active unit and
             // the following cases expect unit 0.
             glActiveTextureARB(GL_TEXTURE0_ARB);
             return one && !glEnabled(GL_TEXTURE_2D);
         }},
        {"skipping off: every call is sent",
         [] {
             setGLStateSkipping(false);
             enableCap(GL_LIGHTING), enableCap(GL_LIGHTING), setDepthMask(true), setDepthMask(true);
             // Switched on again inside the case, because the cases after this one count skips.
             setGLStateSkipping(true);
         },
         4, 0, 0, [] { return glEnabled(GL_LIGHTING) && glBoolean(GL_DEPTH_WRITEMASK) == GL_TRUE; }},
        {"a pop restores the enables: the same disable is sent again",
         [] {
             enableCap(GL_CULL_FACE);
             pushStateAttrib(GL_ENABLE_BIT);
             disableCap(GL_CULL_FACE);
             popStateAttrib();
             // The pop turned culling back on. A helper still believing the "off" from inside the
             // push would skip this call and leave culling enabled. Enable, push, disable, pop,
             // disable make 5 sent.
             disableCap(GL_CULL_FACE);
         },
         5, 0, 0, [] { return !glEnabled(GL_CULL_FACE); }},
        {"the engine's push leaves blend factors as set inside it",
         [] {
             setBlendFunc(GL_ONE, GL_ONE);
             // What this mask saves does not include the blend factors, so the pair set inside
             // survives the pop and the last request is the one skipped.
             pushStateAttrib(0x0006AFFB);
             setBlendFunc(GL_ZERO, GL_SRC_COLOR);
             popStateAttrib();
             setBlendFunc(GL_ZERO, GL_SRC_COLOR);
         },
         4, 1, 0, [] { return glInteger(GL_BLEND_SRC) == GL_ZERO && glInteger(GL_BLEND_DST) == GL_SRC_COLOR; }},
        {"a depth push brings the mask back; asking for it again is left out",
         [] {
             setDepthMask(true);
             pushStateAttrib(GL_DEPTH_BUFFER_BIT);
             setDepthMask(false);
             popStateAttrib();
             // The pop restored the mask to true in the GL and in the helper's memory alike, so
             // this request is redundant.
             setDepthMask(true);
         },
         4, 1, 0, [] { return glBoolean(GL_DEPTH_WRITEMASK) == GL_TRUE; }},
        {"a colour-buffer push restores blend and alpha test but no other enable",
         [] {
             enableCap(GL_BLEND), enableCap(GL_DEPTH_TEST);
             pushStateAttrib(GL_COLOR_BUFFER_BIT);
             disableCap(GL_BLEND), disableCap(GL_DEPTH_TEST);
             popStateAttrib();
             // Both are skipped, for different reasons: the pop brought blending back on, while
             // the depth test is not part of the colour-buffer group and stayed off. Two enables,
             // the push, two disables and the pop make 6 sent.
             enableCap(GL_BLEND), disableCap(GL_DEPTH_TEST);
         },
         6, 2, 0, [] { return glEnabled(GL_BLEND) && !glEnabled(GL_DEPTH_TEST); }},
        {"changed behind its back and not told: the request is left out",
         [] {
             enableCap(GL_ALPHA_TEST);
             // The helper still believes the test is on, so the next enable is dropped and the GL
             // stays off. This pins down the contract: a direct change must be followed by
             // forgetGLState.
             glDisable(GL_ALPHA_TEST);
             enableCap(GL_ALPHA_TEST);
         },
         1, 1, 0, [] { return !glEnabled(GL_ALPHA_TEST); }},
        {"changed behind its back and told: the request is sent",
         [] {
             enableCap(GL_ALPHA_TEST), setBlendFunc(GL_ONE, GL_ONE);
             glDisable(GL_ALPHA_TEST), glBlendFunc(GL_ZERO, GL_ZERO);
             forgetGLState();
             enableCap(GL_ALPHA_TEST), setBlendFunc(GL_ONE, GL_ONE);
         },
         4, 0, 0,
         [] {
             return glEnabled(GL_ALPHA_TEST) && glInteger(GL_BLEND_SRC) == GL_ONE && glInteger(GL_BLEND_DST) == GL_ONE;
         }},
        {"told to forget inside a push: the pushed memory is forgotten too",
         [] {
             enableCap(GL_STENCIL_TEST);
             glDisable(GL_STENCIL_TEST); // before the push: the GL pushes "off"
             pushStateAttrib(GL_ENABLE_BIT);
             // Forgetting must also reach the values saved by the push. If the saved "on" came
             // back with the pop, the last enable would be skipped while the GL is at "off".
             forgetGLState();
             enableCap(GL_STENCIL_TEST);
             popStateAttrib(); // the GL is back at "off"
             enableCap(GL_STENCIL_TEST);
         },
         5, 0, 0, [] { return glEnabled(GL_STENCIL_TEST); }},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetGLState();
        // Zeroed after the reset and right before the run, so the expected numbers cover the
        // script alone.
        resetGLStateCounts();
        c.run();
        const GLStateCounts n = glStateCounts();
        EXPECT_EQ(n.sent, c.sent);
        EXPECT_EQ(n.skipped, c.skipped);
        EXPECT_EQ(n.unchecked, c.unchecked);
        EXPECT_TRUE(c.holds());
        // Leave the GL at its defaults for the next case, whatever the helper believes.
        glDisable(GL_BLEND), glDisable(GL_FOG), glDisable(GL_SCISSOR_TEST), glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE), glDisable(GL_DEPTH_TEST), glDisable(GL_ALPHA_TEST), glDisable(GL_STENCIL_TEST);
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ZERO), glDepthFunc(GL_LESS), glDepthMask(GL_TRUE), glCullFace(GL_BACK);
        glAlphaFunc(GL_ALWAYS, 0.0f);
    }
    EXPECT_EQ(glInteger(GL_ATTRIB_STACK_DEPTH), 0);
    expectNoGLError();
}

// One switch of each kind the helper keeps: a request through the helper, the same set on
// the GL directly, and a read-back of what the GL holds (the value's index, -1 for none).
struct Switch {
    const char* name;
    // Number of valid indices: set and poke take 0 to values - 1 and use them on the arrays below
    // without a check, so this must agree with the array's size.
    int values;
    std::function<void(int)> set;
    std::function<void(int)> poke;
    std::function<int()> held;
};

// Enables that belong to a texture unit are absent, because the helper passes those on without
// remembering them.
const GLenum kCaps[] = {GL_BLEND,       GL_DEPTH_TEST,   GL_CULL_FACE,    GL_ALPHA_TEST,   GL_FOG,
                        GL_LIGHTING,    GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_NORMALIZE,    GL_AUTO_NORMAL,
                        GL_LINE_SMOOTH, GL_DITHER,       GL_CLIP_PLANE0,  GL_POINT_SMOOTH, GL_COLOR_MATERIAL};
// No two pairs are equal, so a read-back names one index. The GL's default pair, GL_ONE and
// GL_ZERO, is not listed and reads back as -1.
const GLenum kBlends[][2] = {{GL_ONE, GL_ONE}, {GL_ZERO, GL_SRC_COLOR}, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}};
const GLenum kDepthFuncs[] = {GL_LESS, GL_LEQUAL, GL_ALWAYS};
const GLenum kFaces[] = {GL_BACK, GL_FRONT};
// Both values are exact in binary, which lets the read-back compare with ==.
const GLfloat kAlphaRefs[] = {0.0f, 0.5f};

template <typename T, size_t N> int indexOf(const T (&values)[N], GLint held)
{
    for (size_t v = 0; v < N; ++v)
        if (GLint(values[v]) == held)
            return int(v);
    return -1;
}

std::vector<Switch> switches()
{
    std::vector<Switch> s;
    // The lambdas outlive the loop, so each captures its cap by value.
    for (GLenum cap : kCaps)
        s.push_back({"cap", 2, [cap](int v) { setCap(cap, v != 0); },
                     [cap](int v) { v ? glEnable(cap) : glDisable(cap); }, [cap] { return glEnabled(cap) ? 1 : 0; }});
    s.push_back({"blend", 3, [](int v) { setBlendFunc(kBlends[v][0], kBlends[v][1]); },
                 [](int v) { glBlendFunc(kBlends[v][0], kBlends[v][1]); },
                 [] {
                     for (int i = 0; i < 3; ++i)
                         if (glInteger(GL_BLEND_SRC) == GLint(kBlends[i][0]) &&
                             glInteger(GL_BLEND_DST) == GLint(kBlends[i][1]))
                             return i;
                     return -1;
                 }});
    s.push_back({"depth func", 3, [](int v) { setDepthFunc(kDepthFuncs[v]); },
                 [](int v) { glDepthFunc(kDepthFuncs[v]); },
                 [] { return indexOf(kDepthFuncs, glInteger(GL_DEPTH_FUNC)); }});
    s.push_back({"depth mask", 2, [](int v) { setDepthMask(v != 0); },
                 [](int v) { glDepthMask(v ? GL_TRUE : GL_FALSE); },
                 [] { return glBoolean(GL_DEPTH_WRITEMASK) == GL_TRUE ? 1 : 0; }});
    s.push_back({"cull face", 2, [](int v) { setCullFace(kFaces[v]); }, [](int v) { glCullFace(kFaces[v]); },
                 [] { return indexOf(kFaces, glInteger(GL_CULL_FACE_MODE)); }});
    // The function is the same for both values and only the reference differs, so a helper
    // comparing the function alone would be caught. Under the default GL_ALWAYS held gives -1.
    s.push_back({"alpha func", 2, [](int v) { setAlphaFunc(GL_GREATER, kAlphaRefs[v]); },
                 [](int v) { glAlphaFunc(GL_GREATER, kAlphaRefs[v]); },
                 [] { return alphaFunc() == GL_GREATER ? (alphaRef() == 0.5f ? 1 : 0) : -1; }});
    return s;
}

// Masks of the pushes the engine makes and of single groups.
const GLbitfield kMasks[] = {0x0006AFFB,          0x000FFFFF,     GL_ENABLE_BIT,    GL_COLOR_BUFFER_BIT,
                             GL_DEPTH_BUFFER_BIT, GL_POLYGON_BIT, GL_TRANSFORM_BIT, GL_EVAL_BIT,
                             GL_LIGHTING_BIT,     GL_FOG_BIT,     GL_SCISSOR_BIT,   GL_STENCIL_BUFFER_BIT,
                             GL_LINE_BIT,         GL_POINT_BIT,   GL_CURRENT_BIT};

// A long random walk of requests, pushes and pops (past the 16 levels the GL keeps), and
// changes behind the helper's back that it is told of. After every request the GL must
// hold the value asked for: a request left out on a wrong belief shows at once.
TEST_F(GLState, RandomWalkNeverLeavesTheGLOtherThanAsked)
{
    const std::vector<Switch> all = switches();
    // A fixed seed, with % in place of a library distribution, gives the same walk on every run
    // and standard library, so a reported step can be reproduced.
    std::mt19937 random(23);
    int depth = 0;
    long mismatches = 0;
    for (int step = 0; step < 20000 && mismatches < 5; ++step) {
        // Roughly 8% pushes, 8% pops, 2% direct changes and the rest requests. A branch whose
        // depth condition fails falls through: at depth 20 a roll below 8 pops instead, and at
        // depth 0 a roll of 8 to 15 becomes a direct change.
        const unsigned roll = random() % 100;
        if (roll < 8 && depth < 20) {
            pushStateAttrib(kMasks[random() % std::size(kMasks)]);
            // Counts pushes the GL refused as well, since each still gets its own popStateAttrib.
            ++depth;
        } else if (roll < 16 && depth > 0) {
            popStateAttrib();
            --depth;
        } else if (roll < 18) {
            // Behind its back: a value other than the one the GL holds, then the helper is told.
            const Switch& s = all[random() % all.size()];
            // Steps to the next index and wraps: held 2 of 3 gives 6 % 3 = 0. A held value of -1
            // gives index 0, so the result is never negative.
            s.poke((s.held() + 1 + s.values) % s.values);
            forgetGLState();
        } else {
            const Switch& s = all[random() % all.size()];
            const int v = static_cast<int>(random() % s.values);
            s.set(v);
            // Checks just the switch asked for. A wrong belief about another one, say after a pop,
            // shows when that switch is next requested.
            if (s.held() != v) {
                ++mismatches;
                ADD_FAILURE() << "step " << step << ": " << s.name << " asked " << v << ", GL holds " << s.held()
                              << " at push depth " << depth;
            }
        }
    }
    while (depth-- > 0)
        popStateAttrib();
    const GLStateCounts n = glStateCounts();
    // A helper that sent everything would pass every check in the loop, so the walk must also
    // prove that calls were left out.
    EXPECT_GT(n.skipped, 1000) << "the walk repeats values often enough to skip";
    EXPECT_GT(n.sent, 1000);
    // The pushes past 16 levels overflowed the GL's stack; nothing else is an error.
    GLenum error = glGetError();
    // glGetError clears the flag it returns, so this drains the expected stack errors and stops at
    // the first other code or at GL_NO_ERROR.
    while (error == GL_STACK_OVERFLOW || error == GL_STACK_UNDERFLOW)
        error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    // Zero here means that pops belonging to refused pushes did not upset the balance of the real
    // ones.
    EXPECT_EQ(glInteger(GL_ATTRIB_STACK_DEPTH), 0);
}

} // namespace
