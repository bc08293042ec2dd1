#include "core/main_screen.h"

namespace korvan::app {

MainScreen::MainScreen(form::EventLoop& loop) : form_(std::make_unique<form::Form>("frmMain")) {
    (void)loop;
    form_->setCaption("KORVAN200");
    form_->move(0, 0, 13590, 9255);
    form_->setBackColor(form::Color{0x000000});
}

MainScreen::~MainScreen() = default;

form::Form& MainScreen::form() { return *form_; }
const form::Form& MainScreen::form() const { return *form_; }

form::Control& MainScreen::operator()(const std::string& name, int index) {
    return form_->at(name, index);
}

form::Surface& MainScreen::surface(const std::string& name, int index) {
    return dynamic_cast<form::Surface&>(form_->at(name, index));
}

form::LineObject& MainScreen::line(const std::string& name, int index) {
    return dynamic_cast<form::LineObject&>(form_->at(name, index));
}

form::Timer& MainScreen::timer(const std::string& name) {
    return dynamic_cast<form::Timer&>(form_->at(name, -1));
}

form::FileList& MainScreen::fileList(const std::string& name) {
    return dynamic_cast<form::FileList&>(form_->at(name, -1));
}

}  // namespace korvan::app
