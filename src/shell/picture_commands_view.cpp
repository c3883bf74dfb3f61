#include "shell/picture_commands_view.h"

#include "editor/picture_filters.h"
#include "editor/stamp_dialog.h"
#include "i18n/language_text_store.h"
#include "shell/main_window.h"

namespace lx {

void InstallPictureCommands(TForm1 &form)
{
    const struct {
        const char *command;
        PictureFilter filter;
    } filters[] = {
        {"LaserGrayScale", PictureFilter::Grey},
        {"LaserInvert", PictureFilter::Invert},
        {"LaserMirrorHorizontally", PictureFilter::MirrorTopBottom},
        {"LaserMirrorVertically", PictureFilter::MirrorLeftRight},
    };
    for (const auto &f : filters)
        form.SetCommandHandler(QLatin1String(f.command), [&form, filter = f.filter] {
            if (ApplyPictureFilter(filter))
                form.RepaintSurface();
        });
    form.SetCommandHandler(QStringLiteral("LaserStamp"), [&form] {
        TCreateStamp dialog(LanguagePropertyDialog(), &form);
        dialog.OnPictureChanged = [&form] { form.RepaintSurface(); };
        dialog.exec();
    });
}

} // namespace lx
