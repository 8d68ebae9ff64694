#pragma once
// The viewer widget the plugin hands to the host.

#include "plugin/viewerbase.h"
#include "scan/records.h"
#include "worker/jobreceiver.h"
#include "worker/workerhandle.h"

#include <QPointer>

#include <memory>

class QPushButton;
class QStackedWidget;
class QLabel;
class QBoxLayout;
class QSpacerItem;

class Quillmere : public ViewerBase, public patch::JobReceiver {
    Q_OBJECT
    Q_INTERFACES(patch::JobReceiver)
public:
    explicit Quillmere(QWidget* parent = nullptr);
    ~Quillmere() override;

    QString name() const override;
    QSize contentSize() const override;
    void requestInfo() override;
    void copy() override;
    void setScale(double scale) override;
    void setTheme(int theme) override;
    void load(QBoxLayout* content, QBoxLayout* controls) override;

    void onScanResult(std::shared_ptr<patch::ScanOutcome> result) override;
    void onMaterialized(int fileIndex, int generation, std::shared_ptr<patch::DiffFile> file) override;

    bool isDark() const { return m_dark; }
    double scaleFactor() const { return m_scale; }

private:
    void startScan();
    void showMessage(const QString& text);
    void applyTheme();

    std::shared_ptr<patch::ScanOutcome> m_outcome;
    patch::WorkerHandle m_worker;
    bool m_dark = false;
    double m_scale = 1.0;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_mainPage = nullptr;
    QWidget* m_readingPage = nullptr;
    QLabel* m_readingLabel = nullptr;
    QPointer<QPushButton> m_textButton;
    QPointer<QBoxLayout> m_controls;       // the host's control bar
    QSpacerItem* m_controlsStretch = nullptr;  // the stretch added to it
};
