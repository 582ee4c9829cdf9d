/*
 * Passes input and camera calls on to one bound model controller, held as a plain pointer that the
 * adapter does not own. With nothing bound, commands are dropped and queries give neutral values,
 * so callers need no null check before each call. bind() replaces the pointer, and every call
 * after it goes to that controller until the next bind().
 */
#include "engine/MainControllerAdapter.h"

#include "model/ModelController.h"

namespace qm {

// Stores the pointer even when it is null, which drops the earlier controller; the null result
// tells the caller that there is nothing to drive.
MainControllerAdapter* MainControllerAdapter::bind(ModelController* controller)
{
    controller_ = controller;
    return controller ? this : nullptr;
}

int32_t MainControllerAdapter::getType() const
{
    return controller_ ? controller_->getType() : ModelController::NONE;
}

void MainControllerAdapter::look(float dx, float dy, float dz)
{
    if (controller_)
        controller_->look(dx, dy, dz);
}

void MainControllerAdapter::moveForward(bool pressed)
{
    if (controller_)
        controller_->moveForward(pressed);
}

void MainControllerAdapter::moveBack(bool pressed)
{
    if (controller_)
        controller_->moveBack(pressed);
}

void MainControllerAdapter::moveLeft(bool pressed)
{
    if (controller_)
        controller_->moveLeft(pressed);
}

void MainControllerAdapter::moveRight(bool pressed)
{
    if (controller_)
        controller_->moveRight(pressed);
}

void MainControllerAdapter::setRun(bool on)
{
    if (controller_)
        controller_->setRun(on);
}

void MainControllerAdapter::flipRun()
{
    if (controller_)
        controller_->flipRun();
}

void MainControllerAdapter::switchAutoMove(bool cancel)
{
    if (controller_)
        controller_->switchAutoMove(cancel);
}

void MainControllerAdapter::jump()
{
    if (controller_)
        controller_->jump();
}

void MainControllerAdapter::flipCrouch()
{
    if (controller_)
        controller_->flipCrouch();
}

void MainControllerAdapter::setCrouch(bool on)
{
    if (controller_)
        controller_->setCrouch(on);
}

void MainControllerAdapter::flipItem()
{
    if (controller_)
        controller_->flipItem();
}

void MainControllerAdapter::setItem(bool on)
{
    if (controller_)
        controller_->setItem(on);
}

void MainControllerAdapter::resetMovement()
{
    if (controller_)
        controller_->resetMovement();
}

float MainControllerAdapter::getEyeHeight() const
{
    return controller_ ? controller_->getEyeHeight() : 0.0f;
}

// With nothing bound the pose stays as the caller filled it, so it should hold usable values
// beforehand.
void MainControllerAdapter::placeCameraPose(Pose& pose) const
{
    if (controller_)
        controller_->getCameraPose(pose);
}

} // namespace qm
