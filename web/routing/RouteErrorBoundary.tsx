import { Component, type ComponentType, type ReactNode } from 'react';
import { useLocation } from 'react-router';

interface Props {
  screen: ComponentType;
  children?: ReactNode;
}

/**
 * Shows `screen` in place of everything below when it fails to render or its code fails to
 * load. A navigation anywhere (the error screen's own way back) renders the routes again.
 */
export function RouteErrorBoundary({ screen, children }: Props) {
  const location = useLocation();
  return (
    <Boundary screen={screen} locationKey={location.key}>
      {children}
    </Boundary>
  );
}

interface BoundaryProps extends Props {
  locationKey: string;
}

interface BoundaryState {
  failed: boolean;
  locationKey: string;
}

class Boundary extends Component<BoundaryProps, BoundaryState> {
  override state: BoundaryState = { failed: false, locationKey: this.props.locationKey };

  static getDerivedStateFromError(): Partial<BoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: BoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    return props.locationKey === state.locationKey ? null : { failed: false, locationKey: props.locationKey };
  }

  override render() {
    const Screen = this.props.screen;
    return this.state.failed ? <Screen /> : this.props.children;
  }
}
