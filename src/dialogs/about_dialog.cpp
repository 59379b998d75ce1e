#include "dialogs/about_dialog.h"

#include "widgets/command_button.h"
#include "widgets/design_font.h"
#include "widgets/outer_frame.h"
#include "widgets/resources.h"
#include "widgets/twips.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace vistrel {

AboutDialog::AboutDialog(QWidget* parent)
    : DialogWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    initResources();
    setObjectName("About");
    setWindowTitle(QStringLiteral("About Vistrel"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/bulb-16.png"));
    icon.addFile(QStringLiteral(":/icons/bulb-32.png"));
    setWindowIcon(icon);

    // Fixed places, no layout: resizing the window moves nothing inside it.
    m_titleLabel = new QLabel(QStringLiteral("Vistrel v" VISTREL_VERSION_TEXT), this);
    m_titleLabel->setObjectName("Label1");
    m_titleLabel->setFont(designFont(true, 11.25));
    place(m_titleLabel, 240, 120, 3135, 255);

    m_exitButton = new CommandButton(QStringLiteral("EXIT"), this);
    m_exitButton->setObjectName("Command1");
    m_exitButton->setFont(designFont(true));
    place(m_exitButton, 2160, 3840, 1935, 315);
    m_exitButton->setFocus();
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);

    m_frame = new OuterFrame(*this);
    // The design size is the client area's: as an outer size, today's captions would cut the
    // EXIT button off at the bottom.
    resize(twipsToPixels(kWidth), twipsToPixels(kHeight));
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::load() {
    centreWindow(*this, *m_frame, m_frame->outerWidth(), m_frame->outerHeight());
    keepOnScreen(*this, *m_frame);
}

} // namespace vistrel
