/*
 * Builds the wording of the consent window from fixed text and looked-up messages. The summary and
 * the link keys take the agreement names from the same two functions, which is what makes a key
 * occur letter for letter in the summary, where it can be found and turned into a link. Nothing is
 * cached, so each call looks its messages up again.
 */
#include "widgets/dialog/AgreePolicyText.h"

#include <QStringList>

#include "app/Messages.h"

namespace veyrun {

// isZh chooses only the body text; the agreement names come from the message lookup in both
// branches. The app name appears twice in either wording.
QString AgreePolicyText::summary(const QString& appName, bool isZh) {
  const QString user = userAgreementName();
  const QString privacy = privacyAgreementName();
  if (isZh) {
    // The pieces are joined with an empty separator, so punctuation and line breaks have to be
    // part of the pieces themselves.
    return QStringList{
        QStringLiteral("欢迎使用"),
        appName,
        QStringLiteral("！\n1、为了您能安全地使用"),
        appName,
        QStringLiteral(
            "，我们将会申请手机设备信息权限以收集移动网络信息，用户识别设备进行安全风控；\n2、"
            "基于授权，我们可能会获取设备的硬件型号和设置信息，操作系统版本，"
            "设备国际移动识别码，设备标识符（如："),
        QStringLiteral("VendorId"),
        QStringLiteral(
            "、NFC）WLAN接入、软件版本号、操作/使用/服务日志等；\n3、我们将使用第三方SDK（高德SDK）"
            "获取设备的定位信息，您有权拒绝或取消授权；\n4、您可以访问、更正、删除您的个人信息，"
            "我们也将提供注销和售后服务联系方式。\n您可以阅读完整版《"),
        user,
        QStringLiteral("》和《"),
        privacy,
        QStringLiteral("》来了解详细。"),
    }
        .join(QString());
  }
  // Spaces around the inserted names belong to the neighbouring pieces, as in "Welcome to " before
  // the app name. The English text keeps the Chinese title brackets because the link keys contain
  // them too.
  return QStringList{
      QStringLiteral("Welcome to "),
      appName,
      QStringLiteral("!\n1. In order for you to use "),
      appName,
      QStringLiteral(
          " safely, we will apply for mobile device information permissions to collect mobile "
          "network information, and user identification devices for security risk control;\n2. "
          "Based on authorization, we may obtain the hardware model and setting information of "
          "the device, operating system version, international mobile identification code of the "
          "device, device identifier (such as "),
      QStringLiteral("VendorId"),
      QStringLiteral(
          ", NFC) WLAN access, software version number, operation/use/service log, etc.;\n3. We "
          "will use the third-party SDK (AutoNavi SDK) to obtain the positioning information of "
          "the device, and you have the right to refuse or cancel the authorization;\n4. You can "
          "access, correct and delete your personal information, and we will also provide contact "
          "information for logout and after-sales service.\nYou can read the full version of the "
          "《"),
      user,
      QStringLiteral("》 and 《"),
      privacy,
      QStringLiteral("》 for details."),
  }
      .join(QString());
}

// For the name User Agreement the key is 《User Agreement》. Changing the brackets here means
// changing them in both wordings of the summary as well, or the key no longer matches the text.
QString AgreePolicyText::userAgreementKey() {
  return QStringLiteral("《") + userAgreementName() + QStringLiteral("》");
}

QString AgreePolicyText::privacyAgreementKey() {
  return QStringLiteral("《") + privacyAgreementName() + QStringLiteral("》");
}

// The bare name, without brackets: the summary and the key add their own, and the agreement's page
// uses it as its title.
QString AgreePolicyText::userAgreementName() {
  return Messages::text(QStringLiteral("agreementUserAgreement"), QStringLiteral("User Agreement"));
}

QString AgreePolicyText::privacyAgreementName() {
  return Messages::text(QStringLiteral("agreementPrivacyAgreement"),
                        QStringLiteral("Privacy Agreement"));
}

QString AgreePolicyText::title() {
  return Messages::text(QStringLiteral("agreementSummaryTitle"),
                        QStringLiteral("Summary of User and Privacy Agreement"));
}

QString AgreePolicyText::agreeText() {
  return Messages::text(QStringLiteral("agreementAgree"), QStringLiteral("Agree"));
}

QString AgreePolicyText::disagreeText() {
  return Messages::text(QStringLiteral("agreementDisagree"), QStringLiteral("Disagree"));
}

}  // namespace veyrun
