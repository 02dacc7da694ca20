// A stand-in application library for the engine tests: its entry point fills the view and
// records what it was given.
#include "app_context.h"
#include "channels/binary_messenger.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

extern "C" __attribute__((visibility("default"))) void
zolvo_app_main(zo::engine::AppContext* context) {
    auto* label = new QLabel(QStringLiteral("hola"), context->view);
    label->setObjectName(QStringLiteral("testAppLabel"));
    context->view->layout()->addWidget(label);
    context->view->setProperty("entryArguments", context->arguments);
    context->view->setProperty("entryAssets", context->assetsPath);
    context->messenger->send(QStringLiteral("test/started"), QByteArrayLiteral("ok"));
}
