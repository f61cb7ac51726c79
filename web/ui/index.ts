export {
  Colors,
  FontAssets,
  Fonts,
  fontFamilyFor,
  Glow,
  isCursiveScript,
  MaxContentWidth,
  Palette,
  Radius,
  Spacing,
  TabBarClearance,
  Type,
  type ColorRole,
  type FontFace,
  type FontWeight,
  type PaletteName,
  type TypeVariant,
} from './theme/tokens.ts';
export { colorVar, paletteVar } from './theme/cssVariables.ts';
export { AnimatedValue, useAnimatedValue } from '../platform/animation.ts';
export { OPText, type OPTextProps, type TextTone } from './OPText.tsx';
export { MEMBER_TEXT_MAX, MemberText, memberText, type MemberTextKind, type MemberTextProps } from './MemberText.tsx';
export { OPButton, type ButtonVariant, type OPButtonProps } from './OPButton.tsx';
export { OPLink, type OPLinkProps } from './OPLink.tsx';
export { OPField, type OPFieldProps } from './OPField.tsx';
export { Spinner } from './Spinner.tsx';
export { useInactiveControl, type InactiveControlProps } from './inactiveControl.ts';
export { IconButton, type IconButtonProps } from './IconButton.tsx';
export { BackButton, type BackButtonProps } from './BackButton.tsx';
export { hasInAppHistory } from './history.ts';
export { useGoBack } from './useGoBack.ts';
export { HelpButton, type HelpButtonProps } from './HelpButton.tsx';
export { ScreenHeader, type ScreenHeaderProps } from './ScreenHeader.tsx';
export { GroundScreen, KeyboardScreen, type Edge, type GroundScreenProps, type KeyboardScreenProps } from './GroundScreen.tsx';
export { KeyboardSheet, type KeyboardSheetProps } from './KeyboardSheet.tsx';
export { useModalLayer } from './modalLayer.ts';
export { useShownGroups, useShownWindow, type ShownGroups, type ShownWindow } from './shownWindow.ts';
export { useWindowSize, type WindowSize } from './useWindowSize.ts';
export { EditableAvatar, IdentityAvatar, type EditableAvatarProps, type IdentityAvatarProps } from './IdentityAvatar.tsx';
export { Chip, type ChipKind, type ChipProps } from './Chip.tsx';
export { IdentityChips, type IdentityChipsProps } from './IdentityChips.tsx';
export { avatarSeed, contributeAvatar, isPlaceholderUrl, setAvatarToken } from './avatar.ts';
export { ConsentLine } from './ConsentLine.tsx';
export { LanguageMarquee, type LanguageMarqueeProps } from './LanguageMarquee.tsx';
export { OfflineBanner, OfflineNotice, type OfflineBannerProps } from './OfflineBanner.tsx';
export { Card, type CardProps } from './Card.tsx';
export { FailureText, type FailureRetry, type FailureTextProps, type FailureTone } from './FailureText.tsx';
export { SwitchRow, type SwitchRowProps } from './SwitchRow.tsx';
export { copyToClipboard, openExternal, shareLink, type ShareRequest, type ShareResult } from './sharing.ts';
export { TabIcons, type TabName } from './tabIcons.ts';
export {
  BackIcon,
  CheckCircleIcon,
  ChildrenIcon,
  CloseIcon,
  CombinedIcon,
  ExitFullscreenIcon,
  EyeIcon,
  FullscreenIcon,
  GearIcon,
  HelpIcon,
  QrIcon,
  ScanIcon,
  ShieldIcon,
  type IconProps,
} from './icons/icons.tsx';
export { bondColour, mixColour } from './bondColour.ts';
export { OPLogo, type OPLogoProps } from './OPLogo.tsx';
export { EMAIL_ENTRY, focusOnNext, ONE_TIME_CODE_ENTRY } from './fieldEntry.ts';
