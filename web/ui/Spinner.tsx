import styles from './Spinner.module.css';

export interface SpinnerProps {
  color: string;
  size?: 'small' | 'large';
  label?: string;
}

export function Spinner({ color, size = 'small', label }: SpinnerProps) {
  return (
    <span
      role="progressbar"
      aria-busy="true"
      aria-label={label}
      className={`${styles.spinner} ${styles[size]}`}
      style={{ borderColor: color }}
    />
  );
}
