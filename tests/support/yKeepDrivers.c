/* Preloaded into the programs that the sanitizer build's tests run. The GL vendor
 * library and Mesa's software driver are loaded when SDL opens OpenGL and unloaded
 * again at SDL_Quit; their one-time allocations would then appear in the leak check
 * as leaks of an unknown module, which no suppression can name. This dlclose keeps
 * exactly those libraries loaded, so they keep their names to the end and the
 * suppressions for them apply; every other library closes as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <string.h>

static int IsDriver(const char* name) {
    static const char* const parts[] = {"_dri.so", "libGLX_mesa", "libglapi", "libgallium", "libLLVM"};
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i)
        if (strstr(name, parts[i])) return 1;
    return 0;
}

int dlclose(void* handle) {
    static int (*next)(void*) = 0;
    struct link_map* map = 0;
    void* volatile h = handle; /* dlclose(NULL) goes on to the real one */
    if (!next) next = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
    if (h && dlinfo(h, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && IsDriver(map->l_name))
        return 0;
    return next ? next(handle) : -1;
}
