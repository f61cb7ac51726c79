import type { ReactNode } from 'react';
import { Colors } from '../theme/tokens.ts';

// Line icons on a 24 by 24 grid: strokes only, 2 wide with round ends unless drawn finer.

export interface IconProps {
  size?: number;
  color?: string;
}

function Icon({ size = 24, color = Colors.text, width = 2, children }: IconProps & { width?: number; children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke={color}
      strokeWidth={width}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

/** The eight-toothed gear outline: four points per tooth, straight lines, closed. */
export function gearOutline(): string {
  const a = Math.PI / 8 / 2.4;
  const point = (phi: number, rho: number) => `${(12 + rho * Math.cos(phi)).toFixed(2)},${(12 + rho * Math.sin(phi)).toFixed(2)}`;
  const points: string[] = [];
  for (let k = 0; k < 8; k += 1) {
    const theta = (k * Math.PI) / 4;
    points.push(
      point(theta - a, 10.5),
      point(theta + a, 10.5),
      point(theta + 1.6 * a, 8),
      point(theta + Math.PI / 4 - 1.6 * a, 8),
    );
  }
  return `M${points.join(' L')} Z`;
}

const GEAR_PATH = gearOutline();

export const BackIcon = (props: IconProps) => (
  <Icon {...props}>
    <polyline points="15,5 8,12 15,19" />
  </Icon>
);

export const GearIcon = (props: IconProps) => (
  <Icon {...props} width={1.7}>
    <path d={GEAR_PATH} />
    <circle cx="12" cy="12" r="3" />
  </Icon>
);

export const HelpIcon = ({ color = Colors.text, ...props }: IconProps) => (
  <Icon {...props} color={color}>
    <circle cx="12" cy="12" r="9" strokeWidth={1.7} />
    <path d="M9.4 9.3a2.7 2.7 0 0 1 5.2 1c0 1.8-2.7 2.3-2.7 3.9" />
    <circle cx="11.9" cy="16.6" r="0.9" fill={color} stroke="none" />
  </Icon>
);

export const QrIcon = ({ color = Colors.text, ...props }: IconProps) => (
  <Icon {...props} color={color} width={1.7}>
    {[
      [3, 3],
      [14, 3],
      [3, 14],
    ].map(([x, y]) => (
      <g key={`${x},${y}`}>
        <rect x={x} y={y} width="7" height="7" rx="1.2" />
        <rect x={(x ?? 0) + 2.25} y={(y ?? 0) + 2.25} width="2.5" height="2.5" fill={color} stroke="none" />
      </g>
    ))}
    {[
      [14, 14],
      [18.5, 14],
      [14, 18.5],
      [18.5, 18.5],
    ].map(([x, y]) => (
      <rect key={`${x},${y}`} x={x} y={y} width="2.5" height="2.5" fill={color} stroke="none" />
    ))}
  </Icon>
);

export const ScanIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M3 8V5a2 2 0 0 1 2-2h3" />
    <path d="M16 3h3a2 2 0 0 1 2 2v3" />
    <path d="M21 16v3a2 2 0 0 1-2 2h-3" />
    <path d="M8 21H5a2 2 0 0 1-2-2v-3" />
    <line x1="6" y1="12" x2="18" y2="12" />
  </Icon>
);

export interface CheckCircleIconProps extends IconProps {
  checked?: boolean;
  tick?: string;
}

export const CheckCircleIcon = ({ checked = false, tick = Colors.background, color = Colors.text, ...props }: CheckCircleIconProps) => (
  <Icon {...props} color={color}>
    <circle cx="12" cy="12" r="9.5" fill={checked ? color : 'none'} />
    {checked ? <polyline points="7.5,12.5 10.5,15.5 16.5,9" stroke={tick} /> : null}
  </Icon>
);

export interface EyeIconProps extends IconProps {
  off?: boolean;
}

export const EyeIcon = ({ off = false, ...props }: EyeIconProps) => (
  <Icon {...props}>
    <path d="M2.5 12C4.6 8 8 5.5 12 5.5S19.4 8 21.5 12C19.4 16 16 18.5 12 18.5S4.6 16 2.5 12Z" />
    <circle cx="12" cy="12" r="3" />
    {off ? <line x1="4" y1="20" x2="20" y2="4" /> : null}
  </Icon>
);

export const CloseIcon = (props: IconProps) => (
  <Icon {...props}>
    <line x1="6" y1="6" x2="18" y2="18" />
    <line x1="18" y1="6" x2="6" y2="18" />
  </Icon>
);

export const ShieldIcon = (props: IconProps) => (
  <Icon {...props}>
    <path d="M12 3L19 6V11.5C19 15.6 16.1 19.2 12 21C7.9 19.2 5 15.6 5 11.5V6Z" />
    <polyline points="9,12 11.2,14.2 15.5,9.8" />
  </Icon>
);

export const FullscreenIcon = (props: IconProps) => (
  <Icon {...props}>
    <polyline points="4,9 4,4 9,4" />
    <polyline points="15,4 20,4 20,9" />
    <polyline points="20,15 20,20 15,20" />
    <polyline points="9,20 4,20 4,15" />
  </Icon>
);

export const ExitFullscreenIcon = (props: IconProps) => (
  <Icon {...props}>
    <polyline points="9,4 9,9 4,9" />
    <polyline points="15,4 15,9 20,9" />
    <polyline points="15,20 15,15 20,15" />
    <polyline points="9,20 9,15 4,15" />
  </Icon>
);

export const CombinedIcon = ({ color = Colors.text, ...props }: IconProps) => (
  <Icon {...props} color={color} width={1.7}>
    <circle cx="8.5" cy="9" r="5.2" />
    <circle cx="15.5" cy="9" r="5.2" />
    <circle cx="12" cy="15" r="5.2" />
    <circle cx="12" cy="11.4" r="1.1" fill={color} stroke="none" />
  </Icon>
);

export const ChildrenIcon = (props: IconProps) => (
  <Icon {...props} width={1.7}>
    <circle cx="12" cy="5.5" r="2.6" />
    <path d="M12 8.1V11.5M5.5 11.5H18.5M5.5 11.5V15M12 11.5V15M18.5 11.5V15" />
    <circle cx="5.5" cy="17.6" r="2.6" />
    <circle cx="12" cy="17.6" r="2.6" />
    <circle cx="18.5" cy="17.6" r="2.6" />
  </Icon>
);
