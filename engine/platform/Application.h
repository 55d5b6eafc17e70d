// The application base: the game derives from it and the host calls its four hooks
// (drawing-surface attributes before the view exists, launch finished, entered the
// background, entering the foreground). One instance per process; the host that runs it
// (the desktop loop, or a test) opens the view and answers the device language.
// Depends on scene/SceneManager (the view is its renderer). Main thread only.
#pragma once

#include <string>

namespace eng {

// Bits per channel, depth and stencil bits, multisampling sample count (0 = off).
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int multisamplingCount = 0;
};

enum class LanguageType { English, Korean, Japanese, Chinese, French, German, Spanish, Other };

// What an application needs from whatever runs it.
class ApplicationHost {
  public:
    virtual ~ApplicationHost() = default;
    // Opens the window (or accepts the offscreen surface already made) and hands its
    // renderer to the scene manager; false when no view can be made.
    virtual bool openView(const std::string& title) = 0;
    virtual LanguageType currentLanguage() const = 0;
};

class Application {
  public:
    // The one instance, or null before it is made.
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Before the drawing surface is made: call setContextAttributes here.
    virtual void initContextAttributes() {}
    // Once, after the engine is ready; false ends the app.
    virtual bool applicationDidFinishLaunching() = 0;
    // Each time the app loses the foreground, and each time it comes back.
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& getContextAttributes();

    // Whether the scene manager has a view to draw into (a window or offscreen surface).
    bool hasView() const;
    // Through the host; false with no host. Opening when a view exists only sets the title.
    bool openView(const std::string& title);
    // The device language (the host's; English with no host).
    LanguageType getCurrentLanguage() const;

    void setHost(ApplicationHost* host) { host_ = host; }
    ApplicationHost* getHost() const { return host_; }

  private:
    ApplicationHost* host_ = nullptr;
};

// "ko_KR.UTF-8" -> Korean; "", "C" and "POSIX" -> English; languages not listed -> Other.
LanguageType languageFromLocale(const std::string& locale);

}  // namespace eng
