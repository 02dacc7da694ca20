/*
 * Builds a window with a single notice saying that the build lacks its configuration. The
 * constructor sets the locale and the theme on the widget itself, because no StudioApp exists here
 * to supply them.
 */
#include "root/missing_config_app.h"

#include "ui/brand/brand.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_scope.h"

#include <QLocale>
#include <QVBoxLayout>

namespace zo {

QString MissingConfigApp::title() {
    return tr("Falta la configuración de Zolvo");
}

QString MissingConfigApp::body() {
    return tr("Esta copia se compiló sin las direcciones de los planos de datos. "
              "Volvé a compilarla con el archivo de configuración pública config/public.json.");
}

MissingConfigApp::MissingConfigApp(QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("Zolvo Studio"));
    // Overrides, for this widget and its children, the Spanish default locale that
    // startApplication() has already set.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Light brand look only: this screen does not follow the system's dark mode.
    ui::ThemeScope::attach(this, ui::ZoTheme::light());
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::ZoNotice(ui::icon::settings, title(), body(), nullptr,
                                       ui::ZoNotice::Tone::violet, this));
}

} // namespace zo
