/*
 * Keeps the process-wide application pointer and the surface attributes, and passes view and
 * language questions to the host when one is set.
 */
#include "engine/platform/Application.h"

#include <cassert>

#include "engine/scene/SceneManager.h"

namespace eng {

namespace {

Application* instance = nullptr;
ContextAttributes attributes;

}  // namespace

Application* Application::getInstance() {
    return instance;
}

Application::Application() {
    assert(!instance && "one application per process");
    instance = this;
}

Application::~Application() {
    // With asserts compiled out, a second application takes over the pointer; the end of the first
    // must then leave it alone.
    if (instance == this) instance = nullptr;
}

void Application::setContextAttributes(const ContextAttributes& a) {
    attributes = a;
}
const ContextAttributes& Application::getContextAttributes() {
    return attributes;
}

bool Application::hasView() const {
    return SceneManager::shared().getRenderer() != nullptr;
}

bool Application::openView(const std::string& title) {
    return host_ && host_->openView(title);
}

LanguageType Application::getCurrentLanguage() const {
    return host_ ? host_->currentLanguage() : LanguageType::English;
}

LanguageType languageFromLocale(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return LanguageType::English;
    // Only the first two characters count, in lower case: "zh_CN" and "zh_TW" both give Chinese,
    // while "pt_BR" gives "pt" and ends as Other.
    const std::string code = locale.substr(0, 2);
    if (code == "en") return LanguageType::English;
    if (code == "ko") return LanguageType::Korean;
    if (code == "ja") return LanguageType::Japanese;
    if (code == "zh") return LanguageType::Chinese;
    if (code == "fr") return LanguageType::French;
    if (code == "de") return LanguageType::German;
    if (code == "es") return LanguageType::Spanish;
    return LanguageType::Other;
}

}  // namespace eng
