// The application's entry point, called by the engine once its view exists.
#include "app_context.h"

#include <QLocale>
#include <QWidget>

extern "C" __attribute__((visibility("default"))) void
zolvo_app_main(zo::engine::AppContext* context) {
    // Dates and numbers everywhere are Spanish.
    QLocale::setDefault(QLocale(QLocale::Spanish));
    context->view->setAutoFillBackground(true);
}
